#include "instance_key.h"

#include <cwctype>
#include <filesystem>
#include <system_error>

namespace velkarion::host {

namespace {

bool isAbsolute(const std::u16string &path)
{
    // A drive path ("C:\…") is absolute wherever the key is computed.
    const bool drive = path.size() >= 2 && path[1] == u':'
        && ((path[0] >= u'a' && path[0] <= u'z') || (path[0] >= u'A' && path[0] <= u'Z'));
#ifdef _WIN32
    const bool rooted = !path.empty() && (path[0] == u'/' || path[0] == u'\\');
#else
    const bool rooted = !path.empty() && path[0] == u'/';
#endif
    return drive || rooted;
}

std::u16string currentFolder()
{
    std::error_code error;
    std::u16string folder = std::filesystem::current_path(error).generic_u16string();
    return error ? std::u16string(u"/") : folder;
}

} // namespace

std::u16string normalizedHome(const std::u16string &home)
{
    std::u16string path = home;
    if (!isAbsolute(path)) {
        std::u16string base = currentFolder();
        if (base.empty() || base.back() != u'/')
            base += u'/';
        path = base + path;
    }
    while (path.size() > 3 && (path.back() == u'/' || path.back() == u'\\'))
        path.pop_back();
    return path;
}

std::uint64_t instanceHash(const std::u16string &normalized, HomeCase homeCase)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char16_t c : normalized) {
        char16_t unit = c == u'/' ? u'\\' : c;
        if (homeCase == HomeCase::Fold)
            unit = static_cast<char16_t>(std::towlower(static_cast<std::wint_t>(unit)));
        hash = (hash ^ unit) * 1099511628211ULL;
    }
    return hash;
}

std::u16string instanceKey(const std::u16string &home, HomeCase homeCase)
{
    const std::string digits = std::to_string(instanceHash(normalizedHome(home), homeCase));
    return u"velkarion.velkarion." + std::u16string(digits.begin(), digits.end());
}

} // namespace velkarion::host
