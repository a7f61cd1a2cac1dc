// scan's driver loader: each library is loaded at run time (under Wine:
// CSP2.dll and Csp32.dll from beside the test program, found by the
// exported names of scannermodels.h), and every call reaches it and comes
// back with the library's result.
#include "scannerdriver.h"
#include "simfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ScanDriverBinding = SimFolder;

TEST_F(ScanDriverBinding, CallsReachTheLibraryOfEachModel) {
  char buffer[150] = {};
  LibraryLoad load;
  ScannerDriver* csp2 = SystemDriverLoader().Load(*FindDriverLibrary("CSP2.dll"), load);
  ASSERT_NE(csp2, nullptr) << "problem " << static_cast<int>(load.problem) << " code " << load.osCode;
  EXPECT_EQ(load.problem, LoadProblem::None);

  WriteState("model CS1504\nport 2\nbarcode 12345678\nfault restore 4\n");
  EXPECT_EQ(csp2->Init(0), -1);
  EXPECT_EQ(csp2->Init(1), 0);
  EXPECT_EQ(csp2->ReadData(), 1);
  EXPECT_EQ(csp2->GetRecord(buffer, 0, 63), 14);
  EXPECT_EQ(std::string(buffer), "\x01\x16" "12345678" "\x08\x1E\x0A\x18");
  EXPECT_EQ(csp2->Restore(), 4);
  EXPECT_EQ(csp2->ClearData(), 0);
  EXPECT_EQ(csp2->ReadData(), 0);

  ScannerDriver* csp32 = SystemDriverLoader().Load(*FindDriverLibrary("Csp32.dll"), load);
  ASSERT_NE(csp32, nullptr) << "problem " << static_cast<int>(load.problem) << " code " << load.osCode;
  WriteState("model CS2000\nport 1\nbarcode 87654321\nfault powerdown 2\n");
  EXPECT_EQ(csp32->Init(0), 0);
  EXPECT_EQ(csp32->ReadData(), 1);
  EXPECT_EQ(csp32->GetRecord(buffer, 0, 80), 9);
  EXPECT_EQ(std::string(buffer), "\x16" "87654321");
  EXPECT_EQ(csp32->Restore(), 0);
  EXPECT_EQ(csp32->PowerDown(), 2);
  EXPECT_EQ(csp32->ClearData(), 0);
  EXPECT_EQ(csp32->ReadData(), 0);

  // A second load hands out the library already loaded.
  EXPECT_EQ(SystemDriverLoader().Load(*FindDriverLibrary("CSP2.dll"), load), csp2);

  EXPECT_EQ(Trace(),
            "csp2Init(0) = -1\ncsp2Init(1) = 0\ncsp2ReadData() = 1\ncsp2GetPacket(0, 63) = 14\n"
            "csp2Restore() = 4\ncsp2ClearData() = 0\ncsp2ReadData() = 0\n"
            "cspInit(0) = 0\ncspReadData() = 1\ncspGetBarcode(0, 80) = 9\n"
            "cspRestore() = 0\ncspPowerDown() = 2\ncspClearBarCodes() = 0\ncspReadData() = 0\n");
}

}  // namespace
