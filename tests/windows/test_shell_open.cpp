/*
 * Google Test cases for ShellOpenFile, which hands a web address, a file or a folder to a
 * UrlOpener and returns std::nullopt on success or a failure text. Recorder takes the desktop's
 * place: it keeps every URL it receives and answers with its accept flag.
 */
#include "MakerContact.h"
#include "ShellOpen.h"

#include <QDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

namespace {

struct Recorder
{
    bool accept = true;
    std::vector<QUrl> opened;
    UrlOpener opener()
    {
        return [this](const QUrl& url) {
            opened.push_back(url);
            return accept;
        };
    }
};

} // namespace

TEST(ShellOpenFile, HandsAddressesAndFilesToTheDesktop)
{
    // The test never creates song.xms; the cases check only the URL built from its path.
    const QString folder = QDir::tempPath();
    const QString file = folder + QStringLiteral("/song.xms");
    struct Case
    {
        QString document;
        // When set, the folder holding the document is opened; a folder given with it set opens as
        // itself.
        bool explore;
        QUrl expected;
    } cases[] = {
        {QString::fromLatin1(maker::WebSite), false,
         QUrl(QStringLiteral("https://example.org/velmora"))},
        {file, false, QUrl::fromLocalFile(file)},
        {file, true, QUrl::fromLocalFile(folder)},
        {folder, true, QUrl::fromLocalFile(folder)},
    };
    for (const Case& c : cases) {
        // A fresh Recorder for each case, so opened holds only that case's URL.
        Recorder desktop;
        EXPECT_EQ(ShellOpenFile(desktop.opener(), c.document, c.explore), std::nullopt);
        ASSERT_EQ(desktop.opened.size(), 1u) << c.document.toStdString();
        EXPECT_EQ(desktop.opened.front(), c.expected) << c.document.toStdString();
    }
}

TEST(ShellOpenFile, TheMailLinkCarriesTheSubject)
{
    Recorder desktop;
    ASSERT_EQ(ShellOpenFile(desktop.opener(), maker::mailLink()), std::nullopt);
    ASSERT_EQ(desktop.opened.size(), 1u);
    const QUrl mail = desktop.opened.front();
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path(), "velmora@example.org");
    EXPECT_EQ(QUrlQuery(mail).queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded),
              "Velmora Inquiry");
}

TEST(ShellOpenFile, ARefusalIsReportedAsTheFailureText)
{
    Recorder desktop;
    desktop.accept = false;
    EXPECT_EQ(ShellOpenFile(desktop.opener(), QString::fromLatin1(maker::WebSite)),
              QStringLiteral("Error executing file!"));
    // An empty document fails with the same text.
    EXPECT_EQ(ShellOpenFile(desktop.opener(), QString()), QStringLiteral("Error executing file!"))
        << "nothing to open";
    // An empty UrlOpener also yields the failure text.
    EXPECT_EQ(ShellOpenFile(UrlOpener(), maker::webLink()), QStringLiteral("Error executing file!"))
        << "no desktop";
}
