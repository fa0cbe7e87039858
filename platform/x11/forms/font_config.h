// Fontconfig as the dialogs use it.
#ifndef SORVANE_PLATFORM_FONT_CONFIG_H
#define SORVANE_PLATFORM_FONT_CONFIG_H

// Makes fontconfig's configuration for the process, once, before anything
// asks fontconfig for a font: the system's (or the one FONTCONFIG_FILE
// names), whose font caches are read but never written. False when it cannot
// be made (memory is short, say); then no font must be asked for, or
// fontconfig would load its usual configuration, which writes caches.
bool use_read_only_font_config(void);

#endif
