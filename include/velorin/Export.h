#ifndef VELORIN_EXPORT_H
#define VELORIN_EXPORT_H

/* Marks a function the plug-in exports by its plain name; everything else in
   the plug-in stays hidden. */
#ifdef __cplusplus
#define VELORIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define VELORIN_EXPORT __attribute__((visibility("default")))
#endif

#endif
