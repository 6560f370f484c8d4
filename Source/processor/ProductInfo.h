#pragma once

#include <cstdint>

namespace quillarbor::product
{
/** The product word: file names, the settings file, the update feed. */
inline constexpr const char* word = "zelth";
inline constexpr const char* maker = "quillarbor";
inline constexpr const char* version_text = "0.9.82";
inline constexpr uint32_t version_code = (0u << 16) | (9u << 8) | 82u;
static_assert (version_code == 2386u);

/** Fixed 40-digit identifier of this build, checked when the build is configured. */
inline constexpr const char* build_id = ZELTH_BUILD_ID;
inline constexpr const char* website = ZELTH_WEBSITE;
/** Where users write when the plug-in mutes itself; also the identity's company e-mail. */
inline constexpr const char* support_email = ZELTH_SUPPORT_EMAIL;
inline constexpr const char* update_host = ZELTH_UPDATE_HOST;
} // namespace quillarbor::product
