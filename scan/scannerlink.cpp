// The scanner link over the two driver libraries.
#include "scannerlink.h"

#include <cstring>
#include <string>
#include <string_view>

#include "scansettings.h"

namespace {

enum class Model { CS2000, CS1504, Unknown };

// "CS2000" is tested first, byte for byte (so "cs2000" must have been
// upper-cased already).
Model ModelOf(const MainLocal& loc) {
  if (loc.device == "CS2000") return Model::CS2000;
  if (loc.device == "CS1504") return Model::CS1504;
  return Model::Unknown;
}

std::int32_t InitPort(ScanRun& run, Model model, std::int32_t portIndex) {
  return model == Model::CS2000 ? run.driver.cspInit(portIndex) : run.driver.csp2Init(portIndex);
}

// Tries COM16 down to COM1; the first that answers becomes loc.port and
// the setting Port. Returns true when one answered.
bool ProbePorts(ScanRun& run, Model model) {
  for (std::int32_t teller = 15; teller >= 0; --teller) {  // TELLER: the port index tried
    run.window.SetPrompt("Checking COM-port: " + NumberText(teller + 1));
    if (InitPort(run, model, teller) == 0) {
      run.loc.port = teller + 1;
      WritePort(run.settings, run.loc.port);
      return true;
    }
  }
  return false;
}

// The message of a read result that has a text of its own; nullptr for the
// other codes.
const char* ReadMessage(std::int32_t result) {
  switch (result) {
    case 0: return msg::kNoBarcodes;
    case -1: return msg::kCommunicationsError;
    case -4: return msg::kInvalidCommand;
    case -7: return msg::kCommandLrcError;
    case -8: return msg::kReceivedCharacterError;
    case -9: return msg::kGeneralError;
    default: return nullptr;
  }
}

// The index of the first zero byte in buffer[0, limit), or limit. Eight
// bytes at a time while none of them is zero: a barcode of 20 characters
// takes three steps, not twenty.
std::size_t TextLength(const char* buffer, std::size_t limit) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= limit; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, buffer + i, 8);
    if (((word - kOnes) & ~word & kHighBits) != 0) break;  // a zero byte among these eight
  }
  while (i < limit && buffer[i] != '\0') ++i;
  return i;
}

}  // namespace

std::int32_t InitScanner(ScanRun& run) {
  const Model model = ModelOf(run.loc);
  if (model == Model::Unknown) {
    run.ReportError(msg::kWrongDevice);
    return -9;
  }
  // 32-bit arithmetic that wraps, so no Port value in scan.ini can overflow.
  const auto portIndex = static_cast<std::int32_t>(static_cast<std::uint32_t>(run.loc.port) - 1u);
  const std::int32_t first = InitPort(run, model, portIndex);
  if (first == 0) return 0;
  if (ProbePorts(run, model)) return 0;
  const char* text = model == Model::CS2000 ? msg::kInitErrorCS2000 : msg::kInitErrorCS1504;
  run.ReportError(text + NumberText(run.loc.port) + msg::kInitErrorEnd);
  return first;
}

std::int32_t ReadScanner(ScanRun& run) {
  const Model model = ModelOf(run.loc);
  if (model == Model::Unknown) return -9;  // not reached: InitScanner has refused the model
  const std::int32_t count = model == Model::CS2000 ? run.driver.cspReadData() : run.driver.csp2ReadData();
  if (count <= 0) {
    const char* text = ReadMessage(count);
    // Every failed read reaches a person: a code without a text of its own
    // is reported with its number.
    run.ReportError(text ? std::string(text) : msg::kReadFailed + NumberText(count));
  }
  return count;
}

BarcodeRecord FetchBarcode(ScanRun& run, std::int32_t index) {
  const Model model = ModelOf(run.loc);
  if (model == Model::Unknown) return {-9, {}};  // not reached: InitScanner has refused the model
  // The whole buffer starts empty, so a record that comes without its zero
  // byte cannot pick up the bytes of an earlier, longer record.
  char buffer[kBufferSize] = {};  // BUFFER: one record as the driver delivers it
  const std::int32_t n = model == Model::CS2000 ? run.driver.cspGetBarcode(buffer, index, kCS2000MaxLength)
                                                : run.driver.csp2GetPacket(buffer, index, kCS1504MaxLength);
  // CS2000: 1 byte before the text; CS1504: 2 before and 4 after. The
  // byte count bounds the text; a count below the frame's size (a record
  // shorter than its frame) bounds nothing and the text takes what there is.
  const std::size_t before = model == Model::CS2000 ? 1 : 2;
  const long long maxText = model == Model::CS2000 ? static_cast<long long>(n) - 1 : static_cast<long long>(n) - 6;
  std::size_t end = sizeof buffer;
  if (maxText >= 0 && static_cast<unsigned long long>(maxText) < sizeof buffer - before)
    end = before + static_cast<std::size_t>(maxText);
  // The text ends at the record's first zero byte, never past the buffer.
  end = TextLength(buffer, end);
  const std::string_view text = end > before ? std::string_view(buffer + before, end - before) : std::string_view();
  return {n, text};
}

std::int32_t ClearScanner(ScanRun& run) {
  switch (ModelOf(run.loc)) {
    case Model::CS2000: return run.driver.cspClearBarCodes();
    case Model::CS1504: return run.driver.csp2ClearData();
    default: return -9;  // not reached: InitScanner has refused the model
  }
}

std::int32_t ResetPort(ScanRun& run) {
  std::int32_t r = 0;
  switch (ModelOf(run.loc)) {
    case Model::CS2000:
      run.driver.cspRestore();  // its result says nothing: the power-down's does
      r = run.driver.cspPowerDown();
      break;
    case Model::CS1504:
      r = run.driver.csp2Restore();
      break;
    default:
      return -9;  // not reached: InitScanner has refused the model
  }
  if (r != 0) run.ReportError(msg::kResetFailed);
  return r;
}
