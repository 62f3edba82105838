#include "window_rules.h"

#include <algorithm>
#include <cmath>

namespace velkarion::host {

std::optional<PixelRect> grownWindow(std::optional<double> amount, const GrowContext &context)
{
    if (!amount || !std::isfinite(*amount) || *amount <= 0 || context.maximizedOrMinimized)
        return std::nullopt;
    const PixelRect &window = context.window;
    const PixelRect &area = context.workArea;
    const int room = area.height - window.height;
    if (room <= 0)
        return std::nullopt;
    const int grow = static_cast<int>(std::ceil(std::min<double>(room, *amount * context.scale)));
    const int height = std::min(area.height, window.height + grow);
    const int areaBottom = area.y + area.height;
    const int top = std::max(area.y, std::min(window.y, areaBottom - height));
    return PixelRect { window.x, top, window.width, height };
}

bool acceptableUrl(const std::u16string &url)
{
    static const std::u16string prefixes[] = { u"https://", u"mailto:" };
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    const bool known = std::any_of(std::begin(prefixes), std::end(prefixes), [&](const std::u16string &p) {
        return url.size() > p.size()
            && std::equal(p.begin(), p.end(), url.begin(), [&](char16_t a, char16_t b) { return a == lower(b); });
    });
    if (!known)
        return false;
    return std::none_of(url.cbegin(), url.cend(), [](char16_t c) {
        return c <= 0x20 || c == u'"' || c == 0x7f;
    });
}

std::string openUrlFailure(const std::string &system, int code)
{
    return "Could not open the link (" + system + " error " + std::to_string(code) + ")";
}

std::string openPathFailure(const std::string &system, int code)
{
    return "Could not open the file or folder (" + system + " error " + std::to_string(code) + ")";
}

} // namespace velkarion::host
