// The launcher model imports the sample disc through the real orvane-disc-import and then finds it installed.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "fake_bundle.h"
#include "launcher/launcher_model.h"

namespace orvane {
namespace {

// Runs a whole import with the real importer program, copied into a temporary bundle and made
// executable there. HOME and ORVANE_HOME are redirected before the paths are asked for, and the
// model's progress is collected from its signals until the import ends.
TEST(LauncherEndToEnd, ImportsTheSampleDiscAndReportsItInstalled) {
  testing::FakeBundle fake;
  testing::ScopedEnv home("HOME", fake.userHome());
  testing::ScopedEnv dataHome("ORVANE_HOME", fake.file("work"));
  const Paths paths = fake.paths();
  ASSERT_TRUE(QFile::copy(QStringLiteral(ORVANE_IMPORTER), paths.importTool()));
  QFile::setPermissions(paths.importTool(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  LauncherModel model(paths);
  QList<double> fractions;
  QObject::connect(&model, &LauncherModel::progressChanged, [&] { fractions.append(model.progress()); });
  model.importImage(QUrl::fromLocalFile(QStringLiteral(ORVANE_SAMPLE_DISC)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model.importing(); }, 60000));

  EXPECT_FALSE(model.failed()) << model.message().toStdString();
  EXPECT_TRUE(model.message().startsWith("Imported ")) << model.message().toStdString();
  ASSERT_FALSE(fractions.isEmpty());
  EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
  // Fractions may repeat but must not fall back.
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  // An import begins with the image's own name as the current file, so another name shows that
  // progress lines were read.
  EXPECT_NE(model.currentFile(), QFileInfo(QStringLiteral(ORVANE_SAMPLE_DISC)).fileName());
  // The installed state comes from a separate check, hence a second wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return model.installed(); }, 30000));
  EXPECT_TRUE(QFile::exists(paths.disc() + "/SLUS_298.76"));
}

}  // namespace
}  // namespace orvane
