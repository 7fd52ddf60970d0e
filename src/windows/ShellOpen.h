#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace velmora {

// Hands an address to the desktop (browser, mail program, file manager);
// true when the desktop took it. Windows take one so that tests can see what
// would have been opened without a desktop.
using UrlOpener = std::function<bool(const QUrl&)>;

// QDesktopServices::openUrl: the user's default program for the address.
UrlOpener desktopOpener();

inline constexpr char ShellOpenFailure[] = "Error executing file!";

} // namespace velmora

// Opens a document or an address the way the desktop opens it when the user
// double-clicks it: a web or mail address in the default browser or mail
// program, a file in its program. With explore set, a file's folder (or the
// folder itself) opens in the file manager instead. Nothing on success; the
// message to show when the desktop refused.
std::optional<QString> ShellOpenFile(const velmora::UrlOpener& open, const QString& document,
                                     bool explore = false);
