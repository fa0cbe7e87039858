#include "font_config.h"

#include <fontconfig/fontconfig.h>

#include <string>

static std::string xml_escaped(const char *text)
{
    std::string escaped;
    for (const char *p = text; *p != 0; p++) {
        switch (*p) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += *p;
        }
    }
    return escaped;
}

// Fontconfig writes a font directory's cache, when it finds none valid, into
// the first of its cache directories that access() calls writable: for root
// that is the system's. /dev/null passes that test but can hold no file, so
// placed first it makes every cache write fail quietly, while the caches in
// the configured cache directories are still read.
static FcConfig *read_only_config(void)
{
    FcConfig *config = FcConfigCreate();
    if (config == nullptr)
        return nullptr;
    FcChar8 *system_file = FcConfigGetFilename(config, nullptr);
    if (system_file == nullptr) {
        FcConfigDestroy(config);
        return nullptr;
    }
    const std::string text = "<?xml version=\"1.0\"?>\n<fontconfig>\n  <cachedir>/dev/null</cachedir>\n"
                             "  <include ignore_missing=\"yes\">" +
                             xml_escaped(reinterpret_cast<const char *>(system_file)) +
                             "</include>\n</fontconfig>\n";
    FcStrFree(system_file);
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(text.c_str()), FcTrue)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    // A rescan would load the usual configuration in place of this one.
    FcConfigSetRescanInterval(config, 0);
    return config;
}

bool use_read_only_font_config(void)
{
    static bool in_use = false;
    if (in_use)
        return true;
    FcConfig *config = read_only_config();
    if (config == nullptr)
        return false;
    // Loads the fonts, from the caches where they are valid.
    if (!FcConfigSetCurrent(config)) {
        FcConfigDestroy(config);
        return false;
    }
    in_use = true;
    return true;
}
