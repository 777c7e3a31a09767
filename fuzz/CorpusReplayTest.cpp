// Replays every committed corpus through its fuzz target, so each build checks the inputs the
// fuzzer found interesting, the reproducers of mended faults among them, in a few seconds.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "FuzzTargets.h"

namespace orvex::fuzz {
namespace {

QDir CorpusFolder() {
    return QDir(QStringLiteral(ORVEX_FUZZ_CORPUS));
}

class CorpusReplayTest : public ::testing::TestWithParam<NamedTarget> {};

TEST_P(CorpusReplayTest, EveryInputHoldsItsProperties) {
    const QDir folder(CorpusFolder().filePath(QString::fromLatin1(GetParam().name)));
    const QFileInfoList inputs = folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    ASSERT_FALSE(inputs.isEmpty()) << "no corpus in " << folder.path().toStdString();
    for (const QFileInfo& input : inputs) {
        QFile file(input.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << input.filePath().toStdString();
        const QByteArray bytes = file.readAll();
        SetCurrentInput(input.filePath());  // named when a property breaks
        GetParam().run(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    }
    SetCurrentInput({});
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplayTest, ::testing::ValuesIn(Targets().begin(), Targets().end()),
                         [](const ::testing::TestParamInfo<NamedTarget>& tested) { return tested.param.name; });

// Every corpus folder belongs to a target, so none is left unreplayed.
TEST(CorpusFoldersTest, EveryCorpusHasItsTarget) {
    for (const QString& name : CorpusFolder().entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_NE(FindTarget(name), nullptr) << name.toStdString();
}

}  // namespace
}  // namespace orvex::fuzz
