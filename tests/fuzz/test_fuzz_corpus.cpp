// Every input kept in tests/fuzz/corpus (the seeds and every finding of the fuzz
// targets) goes through the same checks as under libFuzzer, so a regression of
// any past finding fails here without libFuzzer.
#include "FuzzChecks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using velmora::fuzz::Target;

namespace {

struct Corpus
{
    const char* folder;
    Target target;
};

class FuzzCorpus : public ::testing::TestWithParam<Corpus>
{
};

} // namespace

TEST_P(FuzzCorpus, EveryKeptInputHoldsUp)
{
    const QDir folder(QStringLiteral(VELMORA_FUZZ_CORPUS "/") + QLatin1String(GetParam().folder));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << "no corpus in " << folder.path().toStdString();
    QTemporaryDir scratch;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        const auto violation = velmora::fuzz::runCheck(GetParam().target, input, scratch.path());
        EXPECT_EQ(violation, std::nullopt) << *violation;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus,
                         ::testing::Values(Corpus{"song_playback", Target::SongPlayback},
                                           Corpus{"song_editor", Target::SongEditor},
                                           Corpus{"playlist", Target::Playlist},
                                           Corpus{"settings", Target::Settings},
                                           Corpus{"sync_client", Target::SyncClient},
                                           Corpus{"play_string", Target::PlayString}),
                         [](const auto& info) { return std::string(info.param.folder); });
