// One running copy of each app: a later start reaches the running copy with its image, and a dead copy's socket
// does not keep a new copy from running.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "orvane/single_instance.h"

namespace orvane {
namespace {

// Plays both sides of the hand-over in one process: one SingleInstance listens as the running copy
// while others call handOver as later starts. A fresh temporary folder for each test keeps sockets
// of other tests, and of a real running app, out of the way. The signal spy is set up before the
// hand-over, and its wait turns the event loop that delivers the signal.
class SingleInstanceTest : public ::testing::Test {
 protected:
  QTemporaryDir folder_;
};

TEST_F(SingleInstanceTest, LaterStartsReachTheRunningCopyWithTheirImage) {
  SingleInstance running(QStringLiteral("app.orvane.Test"), folder_.path());
  ASSERT_TRUE(running.listen());
  QSignalSpy started(&running, &SingleInstance::startedAgain);

  const QUrl images[] = {QUrl::fromLocalFile(QStringLiteral("/home/someone/My Discs/Duskvane (USA) #1.iso")), QUrl()};
  for (const QUrl& image : images) {
    const SingleInstance later(QStringLiteral("app.orvane.Test"), folder_.path());
    EXPECT_TRUE(later.handOver(image)) << "the later start finds the running copy";
    ASSERT_TRUE(started.wait(5000));
    // Taking the signal out empties the spy, so the next round compares its own image.
    EXPECT_EQ(started.takeFirst().at(0).toUrl(), image);
  }
}

TEST_F(SingleInstanceTest, EachAppHasItsOwnRunningCopy) {
  SingleInstance installer(QStringLiteral("app.orvane.OrvaneInstaller"), folder_.path());
  ASSERT_TRUE(installer.listen());
  const SingleInstance launcher(QStringLiteral("app.orvane.Orvane"), folder_.path());
  EXPECT_FALSE(launcher.handOver(QUrl()));
}

TEST_F(SingleInstanceTest, ADeadCopysSocketIsTakenOver) {
  SingleInstance first(QStringLiteral("app.orvane.Test"), folder_.path());
  QFile leftover(first.socketPath());
  ASSERT_TRUE(leftover.open(QIODevice::WriteOnly)) << "what a copy killed without cleaning up leaves";
  leftover.close();

  EXPECT_FALSE(first.handOver(QUrl())) << "nobody answers there";
  // Nothing in the test removes the leftover file, so listening works only if the class replaces
  // it.
  ASSERT_TRUE(first.listen());
  QSignalSpy started(&first, &SingleInstance::startedAgain);
  EXPECT_TRUE(SingleInstance(QStringLiteral("app.orvane.Test"), folder_.path()).handOver(QUrl()));
  EXPECT_TRUE(started.wait(5000));
}

}  // namespace
}  // namespace orvane
