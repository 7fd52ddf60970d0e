// A libFuzzer target around one of the checks in FuzzChecks.h, chosen when it is
// compiled (VELMORA_FUZZ_TARGET). It aborts on the first input that breaks what
// the check expects, so that libFuzzer keeps the input as a finding.
#include "FuzzChecks.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The file readers' inputs go to a folder in memory where there is one: the
// check writes and reads files on every run.
QString scratchFolder()
{
    const QString shm = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    static QTemporaryDir dir(base + QStringLiteral("/velmora-fuzz-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a scratch folder in %s\n", qPrintable(base));
        std::abort();
    }
    return dir.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString scratch = scratchFolder();
    const auto violation = velmora::fuzz::runCheck(
        velmora::fuzz::Target::VELMORA_FUZZ_TARGET,
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), scratch);
    if (violation) {
        std::fprintf(stderr, "\nViolation: %s\n", violation->c_str());
        std::abort();
    }
    return 0;
}
