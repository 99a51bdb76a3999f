#pragma once

// Marks the object-model contract and the platform's classes as default
// visibility. The plug-in is built with hidden visibility; without this mark
// the host and the plug-in would disagree on what an IBeam or an Experiment is.
// Marked types are defined once, in the shared library that declares them
// (libvelorin_objectmodel.so or a platform library), and keep one identity in
// the process.
#define OVIX_API __attribute__((visibility("default")))
