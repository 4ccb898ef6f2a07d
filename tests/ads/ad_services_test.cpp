// The ad network's place among the services: a quiet stand-in until one is installed, the desktop
// installs the simulated one, and a process reset drops whatever was installed.
#include <gtest/gtest.h>

#include <memory>

#include "ads/fake_ad_network.h"
#include "platform/process_context.h"
#include "platform/services/services.h"
#include "platform/services/simulated_ad_network.h"
#include "support/temp_dir.h"

namespace dm::test {
namespace {

TEST(AdServicesTest, TheStandInNeverStartsAndAResetDropsAnInstalledNetwork) {
  ProcessContext::Get().Reset();
  AdNetwork& standIn = Services::Ads();
  standIn.SetSdkKey(std::string(86, 'K'));
  standIn.InitializeSdk();
  EXPECT_FALSE(standIn.IsInitialized());
  EXPECT_EQ(dynamic_cast<NullAdNetwork*>(&standIn), &standIn);

  auto fake = std::make_shared<FakeAdNetwork>();
  Services::SetAds(fake);
  EXPECT_EQ(&Services::Ads(), fake.get());
  ProcessContext::Get().Reset();
  EXPECT_NE(&Services::Ads(), fake.get());
}

TEST(AdServicesTest, TheDesktopInstallsTheSimulatedNetwork) {
  ProcessContext::Get().Reset();
  TempDir dir;
  Services::InstallDesktop(Settings(), dir.Path(), true, 5);
  EXPECT_NE(dynamic_cast<SimulatedAdNetwork*>(&Services::Ads()), nullptr);
  ProcessContext::Get().Reset();
}

}  // namespace
}  // namespace dm::test
