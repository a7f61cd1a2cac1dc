// The scanner link over a driver library: one ScannerLink for every model,
// laid out by the model's row; loaded by LoadScannerLink, opened by
// InitScanner.
#include "scannerlink.h"

#include <cstring>
#include <string>

#include "scanmessages.h"

namespace {

// Tries COM16 down to COM1; returns the first port (from 1) that answers,
// or 0 when none does.
std::int32_t ProbePorts(ScannerLink& link, ScanWindow& window) {
  for (std::int32_t teller = 15; teller >= 0; --teller) {  // teller: the port index tried
    window.SetPrompt(msg::kCheckingPort + NumberText(teller + 1));
    if (link.Init(teller) == 0) return teller + 1;
  }
  return 0;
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

std::int32_t ScannerLink::Init(std::int32_t portIndex) { return driver_.Init(portIndex); }
std::int32_t ScannerLink::Read() { return driver_.ReadData(); }
std::int32_t ScannerLink::Get(char* buffer, std::int32_t index) {
  return driver_.GetRecord(buffer, index, model_.maxLength);
}
std::int32_t ScannerLink::Clear() { return driver_.ClearData(); }

std::int32_t ScannerLink::Reset() {
  const DriverLibraryInfo& library = *model_.library;
  const std::int32_t restored = driver_.Restore();
  if (library.powerDown == nullptr) return restored;
  const std::int32_t poweredDown = driver_.PowerDown();
  return library.resetResult == ResetResult::PowerDown ? poweredDown : restored;
}

std::unique_ptr<ScannerLink> LoadScannerLink(const ScannerModel& model, DriverLoader& loader, ErrorReporter& report) {
  LibraryLoad load;
  ScannerDriver* driver = loader.Load(*model.library, load);
  if (!driver) {
    report.ReportError(LoadProblemMessage(model.library->fileName, load));
    return nullptr;
  }
  return std::make_unique<ScannerLink>(model, *driver);
}

std::string LoadProblemMessage(std::string_view fileName, const LibraryLoad& load) {
  const std::string file(fileName);
  const std::string inFolder = msg::kDriverInFolder + load.folder;
  switch (load.problem) {
    case LoadProblem::NotFound:
    case LoadProblem::None:  // a loader that gives no library says nothing more
      return msg::kDriverLibrary + file + msg::kDriverNotFound + load.folder + msg::kDriverNotFoundPut + file +
             msg::kDriverNotFoundEnd;
    case LoadProblem::OtherArchitecture: {
      const std::string other = NumberText(load.programBits == 64 ? 32 : 64);
      return msg::kDriverLibrary + file + inFolder + msg::kDriverIs + other + msg::kDriverThisScan +
             NumberText(load.programBits) + msg::kDriverUse + other + msg::kDriverUseEnd;
    }
    case LoadProblem::FunctionMissing:
      return msg::kDriverFunctionIn + file + inFolder + msg::kDriverFunctionMissing + load.function +
             msg::kDriverFunctionEnd;
    case LoadProblem::OtherError:
      break;
  }
  std::string message = msg::kDriverLibrary + file + inFolder + msg::kDriverNotLoaded + NumberText(load.osCode);
  if (!load.osText.empty()) message += " (" + load.osText + ")";
  return message;
}

OpenedLink InitScanner(ScannerLink* link, std::int32_t port, ScanWindow& window, ErrorReporter& report) {
  OpenedLink opened;
  opened.port = port;
  if (!link) {
    report.ReportError(msg::kWrongDevice);
    opened.result = -9;
    return opened;
  }
  // 32-bit arithmetic that wraps, so no Port value in scan.ini can overflow.
  const auto portIndex = static_cast<std::int32_t>(static_cast<std::uint32_t>(port) - 1u);
  opened.result = link->Init(portIndex);
  if (opened.result != 0) {
    const std::int32_t found = ProbePorts(*link, window);
    if (found == 0) {
      report.ReportError(link->Model().initErrorText + NumberText(port) + msg::kInitErrorEnd);
      return opened;
    }
    opened.result = 0;
    opened.port = found;
    opened.probed = true;
  }
  return opened;
}

std::int32_t ReadScanner(ScannerLink& link, ErrorReporter& report, bool reportEmpty) {
  const std::int32_t count = link.Read();
  if (count < 0 || (count == 0 && reportEmpty)) {
    const char* text = ReadMessage(count);
    // Every failed read reaches a person: a code without a text of its own
    // is reported with its number.
    report.ReportError(text ? std::string(text) : msg::kReadFailed + NumberText(count));
  }
  return count;
}

BarcodeRecord FetchBarcode(ScannerLink& link, std::int32_t index) {
  // The whole buffer starts empty, so a record that comes without its zero
  // byte cannot pick up the bytes of an earlier, longer record.
  char buffer[kBufferSize] = {};  // one record as the driver delivers it
  const std::int32_t n = link.Get(buffer, index);
  // The byte count bounds the text; a count below the frame's size (a
  // record shorter than its frame) bounds nothing and the text takes what
  // there is.
  const std::size_t before = link.Model().frameBefore;
  const long long maxText = static_cast<long long>(n) - static_cast<long long>(before + link.Model().frameAfter);
  std::size_t end = sizeof buffer;
  if (maxText >= 0 && static_cast<unsigned long long>(maxText) < sizeof buffer - before)
    end = before + static_cast<std::size_t>(maxText);
  // The text ends at the record's first zero byte, never past the buffer.
  end = TextLength(buffer, end);
  const std::string_view text = end > before ? std::string_view(buffer + before, end - before) : std::string_view();
  return {n, text};
}

std::int32_t ClearScanner(ScannerLink& link) { return link.Clear(); }

std::int32_t ResetPort(ScannerLink& link, ErrorReporter& report) {
  const std::int32_t r = link.Reset();
  if (r != 0) report.ReportError(msg::kResetFailed);
  return r;
}
