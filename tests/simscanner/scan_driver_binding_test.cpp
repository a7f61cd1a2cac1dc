// scan's bound driver: every ScannerDriver call reaches the driver library
// of its model (under Wine: CSP2.dll and Csp32.dll, loaded with the program)
// and comes back with the library's result.
#include "scannerdriver.h"
#include "simfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ScanDriverBinding = SimFolder;

TEST_F(ScanDriverBinding, CallsReachTheLibraryOfEachModel) {
  ScannerDriver& driver = BoundScannerDriver();
  char buffer[150] = {};

  WriteState("model CS1504\nport 2\nbarcode 12345678\nfault restore 4\n");
  EXPECT_EQ(driver.csp2Init(0), -1);
  EXPECT_EQ(driver.csp2Init(1), 0);
  EXPECT_EQ(driver.csp2ReadData(), 1);
  EXPECT_EQ(driver.csp2GetPacket(buffer, 0, 63), 14);
  EXPECT_EQ(std::string(buffer), "\x01\x16" "12345678" "\x08\x1E\x0A\x18");
  EXPECT_EQ(driver.csp2Restore(), 4);
  EXPECT_EQ(driver.csp2ClearData(), 0);
  EXPECT_EQ(driver.csp2ReadData(), 0);

  WriteState("model CS2000\nport 1\nbarcode 87654321\nfault powerdown 2\n");
  EXPECT_EQ(driver.cspInit(0), 0);
  EXPECT_EQ(driver.cspReadData(), 1);
  EXPECT_EQ(driver.cspGetBarcode(buffer, 0, 80), 9);
  EXPECT_EQ(std::string(buffer), "\x16" "87654321");
  EXPECT_EQ(driver.cspRestore(), 0);
  EXPECT_EQ(driver.cspPowerDown(), 2);
  EXPECT_EQ(driver.cspClearBarCodes(), 0);
  EXPECT_EQ(driver.cspReadData(), 0);

  EXPECT_EQ(Trace(),
            "csp2Init(0) = -1\ncsp2Init(1) = 0\ncsp2ReadData() = 1\ncsp2GetPacket(0, 63) = 14\n"
            "csp2Restore() = 4\ncsp2ClearData() = 0\ncsp2ReadData() = 0\n"
            "cspInit(0) = 0\ncspReadData() = 1\ncspGetBarcode(0, 80) = 9\n"
            "cspRestore() = 0\ncspPowerDown() = 2\ncspClearBarCodes() = 0\ncspReadData() = 0\n");
}

}  // namespace
