#pragma once

#include "SettingsValues.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

// The settings in a small text file: a "[General]" line, then one
// "Name=value" line per setting, numbers in decimal, booleans as 1 or 0, texts
// quoted and escaped where they need it. It is the form Qt's INI files take, so
// files written by earlier versions (through QSettings) read the same, and
// QSettings can still read ours.
//
// The file is read as plain text and nothing else: serialized values
// ("@Variant(...)", "@ByteArray(...)" and the like) are never decoded, a file
// larger than MaxFileBytes is not read at all, and lines that are not one of the
// settings are skipped (and dropped at the next save). Values that are missing,
// cannot be read as their type or lie outside what the window can use keep their
// defaults, because one bad line must not cost the user the others.
// Positions (device, instrument, volumes) are NOT range-checked here: the
// dialog's lists and sliders decide what an out-of-range position means.
class SettingsStore
{
public:
    // Value names in the store, in reading and writing order.
    static constexpr const char* FontName = "FontName";
    static constexpr const char* FontSize = "FontSize";
    static constexpr const char* FontColor = "FontColor";
    static constexpr const char* FontStyle = "FontStyle";
    static constexpr const char* AutoReduce = "AutoReduce";
    static constexpr const char* ShowTips = "ShowTips";
    static constexpr const char* Device = "Device";
    static constexpr const char* Instrument = "Instrument";
    static constexpr const char* AutoHide = "AutoHide";
    static constexpr const char* BeatVolume = "BeatVolume";
    static constexpr const char* BarVolume = "BarVolume";
    static constexpr const char* Skin = "Skin";
    static constexpr const char* DoubleFont = "DoubleFont";
    static constexpr const char* LinkEnabled = "LinkEnabled";

    // The values take a few hundred bytes; a file a hundred times that size
    // is not a settings file.
    static constexpr qint64 MaxFileBytes = 64 * 1024;
    // Font and skin names longer than this are not names.
    static constexpr int MaxNameLength = 256;

    explicit SettingsStore(QString path);

    // The application's store: the user's configuration folder, organisation
    // "Quorvane", application "Velmora" (~/.config/Quorvane/Velmora.conf).
    static std::unique_ptr<SettingsStore> openUserStore();

    const QString& fileName() const { return m_path; }

    // The stored values; defaults for a file that is missing, unreadable or
    // refused.
    SettingsValues load() const;

    // Writes all the values, creating the folder when needed; the old file
    // is replaced only by a complete new one. Returns an error text for the user
    // when the store could not be written, nothing on success.
    std::optional<QString> save(const SettingsValues& values) const;

    // The file's text and back.
    static SettingsValues parse(QByteArrayView text);
    static QByteArray format(const SettingsValues& values);

private:
    QString m_path;
};

} // namespace velmora
