#pragma once

// Marks the object-model contract and the platform's classes as default
// visibility. The plug-in is built with hidden visibility; without this mark its
// copies of the contract's type information would stay private to it, and the
// host and the plug-in would disagree on what an IBeam or an Experiment is.
// Marked types keep one identity in the process: the dynamic linker binds every
// library's references to the first definition it finds, the host's.
#define OVIX_API __attribute__((visibility("default")))
