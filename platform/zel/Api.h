#pragma once

// Marks the core framework's types and functions as default visibility, so
// that the plug-in (built with hidden visibility) and the host share one
// definition of each.
#define ZEL_API __attribute__((visibility("default")))
