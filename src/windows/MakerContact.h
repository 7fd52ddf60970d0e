#pragma once

#include <QString>

namespace velmora::maker {

// The maker's addresses, shown and opened by the about window. Reserved
// example addresses until the real ones are chosen; this is the one place
// that holds them.
inline constexpr char WebSite[] = "https://example.org/velmora";
inline constexpr char MailAddress[] = "velmora@example.org";
inline constexpr char MailSubject[] = "Velmora Inquiry";

inline QString webLink()
{
    return QString::fromLatin1(WebSite);
}

// A new message to the maker with the subject filled in.
inline QString mailLink()
{
    return QStringLiteral("mailto:%1?Subject=%2")
        .arg(QString::fromLatin1(MailAddress), QString::fromLatin1(MailSubject));
}

} // namespace velmora::maker
