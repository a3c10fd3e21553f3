// The maker's addresses shown and opened by the About box.
#pragma once

namespace velmora::gui {

// The mail link shows the address without its "mailto:" and opens the mail program.
inline constexpr const char* kSupportMailLink = "mailto:support@velmora.org";

// The web link shows the site's name and opens the download page.
inline constexpr const char* kWebSiteText = "www.velmora.org";
inline constexpr const char* kDownloadPage = "https://velmora.org/download";

// "Visit Site" opens the maker's home page.
inline constexpr const char* kHomePage = "https://velmora.org";

}  // namespace velmora::gui
