// Reading scan's command line once: parameter 1, /DELETE and the options.
#include "scanoptions.h"

#include <cstddef>

#include "fixedtext.h"
#include "scanmessages.h"

namespace {

// Only `text` is upper-cased, so `start` must already be upper-case, as every option name is:
// "/kenmerk:x" matches "/KENMERK".
bool StartsWithNoCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != start[i]) return false;
  }
  return true;
}

// One option's occurrences on the command line.
struct Found {
  int times = 0;
  bool hasColon = true;  // every occurrence has ":" after the name
  std::string value;     // the last occurrence's value
};

// Looks at every parameter from 1 on, parameter 1 included. Any parameter that begins with the
// name counts, with or without ":", so "/KENMERKX" counts too but clears hasColon. For
// "/kenmerk:AB /KENMERK" this gives times 2, hasColon false, value "AB".
Found FindOption(const CommandLine& commandLine, std::string_view name) {
  Found found;
  for (int n = 1; n <= commandLine.Count(); ++n) {
    const std::string parameter = commandLine.Parameter(n);
    if (!StartsWithNoCase(parameter, name)) continue;
    ++found.times;
    if (parameter.size() <= name.size() || parameter[name.size()] != ':') {
      found.hasColon = false;
      continue;
    }
    // A later occurrence with ":" overwrites an earlier value; one without ":" leaves it as it
    // was.
    found.value = parameter.substr(name.size() + 1);
  }
  return found;
}

// Why an option given is not usable as one, or empty.
std::string ProblemOf(const Found& found, std::string_view name) {
  // A name given twice is reported before a missing ":", even when both hold.
  if (found.times > 1) return std::string(name) + msg::kOptionTwice;
  if (!found.hasColon) return std::string(name) + msg::kNoBookedFileNamed;
  return std::string();
}

// Why a letters-and-digits option given is not usable, or empty.
std::string TokenProblem(const Found& found, std::string_view name) {
  if (found.times > 1) return std::string(name) + msg::kOptionTwice;
  // With one occurrence and no ":", value is empty, so the message ends in the bare text.
  if (!found.hasColon || !IsValidKenmerk(found.value)) return std::string(name) + msg::kTokenInvalid + found.value;
  return std::string();
}

BookedOptions ReadBookedOptions(const CommandLine& commandLine, bool deleteRun) {
  BookedOptions options;
  const Found download = FindOption(commandLine, kDownloadBehindOption);
  const Found erase = FindOption(commandLine, kGuardedEraseOption);
  const Found kenmerk = FindOption(commandLine, kKenmerkOption);
  // None of the three options leaves run None with no refusal, so the delivery options see no
  // booked option.
  if (download.times == 0 && erase.times == 0 && kenmerk.times == 0) return options;

  // The token is kept only when given once, with ":", and valid, also for a refused run; an empty
  // kenmerk further down therefore means exactly one /KENMERK whose value failed.
  if (kenmerk.times == 1 && kenmerk.hasColon && IsValidKenmerk(kenmerk.value)) options.kenmerk = kenmerk.value;
  // /NAGEBOEKT wins when both are given. With neither, run is the erase record with times 0, which
  // the run.times check below turns into a refusal.
  const Found& run = download.times > 0 ? download : erase;
  const char* runName = download.times > 0 ? kDownloadBehindOption : kGuardedEraseOption;
  // Set before any check, so a refused run still names its booked file.
  options.bookedFile = run.value;

  std::string refusal;
  // Only the first check that holds is reported: "/DELETE /NAGEBOEKT:x" with no /KENMERK reports
  // the clash with /DELETE, not the missing token.
  if (deleteRun) {
    refusal = msg::kOptionWithDelete;
  } else if (download.times > 0 && erase.times > 0) {
    refusal = msg::kOptionsTogether;
  } else if (run.times == 0) {
    refusal = msg::kKenmerkWithoutRun;
  } else if (std::string problem = ProblemOf(run, runName); !problem.empty()) {
    refusal = problem;
  } else if (IsBlank(run.value)) {
    refusal = std::string(runName) + msg::kNoBookedFileNamed;
  } else if (kenmerk.times == 0) {
    refusal = msg::kKenmerkMissing;
  } else if (kenmerk.times > 1) {
    refusal = std::string(kKenmerkOption) + msg::kOptionTwice;
  } else if (options.kenmerk.empty()) {
    refusal = msg::kKenmerkInvalid + kenmerk.value;
  }
  if (!refusal.empty()) {
    options.run = BookedRun::Refused;
    options.refusal = refusal;
    return options;
  }
  options.run = download.times > 0 ? BookedRun::Download : BookedRun::Erase;
  return options;
}

DeliveryOptions ReadDeliveryOptions(const CommandLine& commandLine, bool deleteRun, bool bookedOption) {
  DeliveryOptions options;
  const Found delivered = FindOption(commandLine, kDeliveredOption);
  const Found notErased = FindOption(commandLine, kNotErasedOption);
  const Found erased = FindOption(commandLine, kErasedOption);
  const Found takeOver = FindOption(commandLine, kTakeOverOption);
  // None of the four options: given stays false and there is no refusal.
  if (delivered.times == 0 && notErased.times == 0 && erased.times == 0 && takeOver.times == 0) return options;
  // The values are copied before the checks, so a refused run still carries them.
  options.takeOver = takeOver.value;
  options.given = delivered.times > 0;
  options.delivered = delivered.value;
  // /NIETGEWIST is taken when both answers are given; that pair is refused further down.
  const Found& answer = notErased.times > 0 ? notErased : erased;
  const char* answerName = notErased.times > 0 ? kNotErasedOption : kErasedOption;
  if (answer.times > 0) {
    options.answer = notErased.times > 0 ? EraseAnswer::NotErased : EraseAnswer::Erased;
    options.answerCode = answer.value;
  }
  std::string refusal;
  if (delivered.times == 0) {
    // Without /GELEVERD the message names the answer option when one was given, and /OVERNEMEN
    // otherwise.
    refusal = std::string(answer.times > 0 ? answerName : kTakeOverOption) + msg::kAnswerWithoutDelivered;
  } else if (deleteRun) {
    refusal = msg::kDeliveredWithDelete;
  } else if (bookedOption) {
    refusal = msg::kDeliveredWithBooked;
  } else if (std::string problem = TokenProblem(delivered, kDeliveredOption); !problem.empty()) {
    refusal = problem;
  } else if (notErased.times > 0 && erased.times > 0) {
    refusal = msg::kAnswersTogether;
  } else if (answer.times > 0) {
    refusal = TokenProblem(answer, answerName);
  }
  // /OVERNEMEN is checked only when every other option has passed.
  if (refusal.empty() && takeOver.times > 0) {
    if (std::string problem = ProblemOf(takeOver, kTakeOverOption); !problem.empty()) {
      refusal = problem;
    } else if (IsBlank(takeOver.value)) {
      refusal = std::string(kTakeOverOption) + msg::kNoBookedFileNamed;
    } else if (options.delivered != "0" || answer.times > 0) {
      refusal = msg::kTakeOverOnlyAtFirst;
    }
  }
  options.refusal = refusal;
  return options;
}

}  // namespace

bool IsValidKenmerk(std::string_view token) {
  // Plain ASCII ranges, so accented letters, signs and spaces all fail; both "" and 33 characters
  // are refused.
  if (token.empty() || token.size() > 32) return false;
  for (char c : token) {
    const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letterOrDigit) return false;
  }
  return true;
}

// "/DELETE" is not in the list, so it does not count as an option here.
bool IsScanOption(std::string_view parameter) {
  for (const char* name : {kDownloadBehindOption, kGuardedEraseOption, kKenmerkOption, kDeliveredOption,
                           kNotErasedOption, kErasedOption, kTakeOverOption}) {
    if (StartsWithNoCase(parameter, name)) return true;
  }
  return false;
}

ScanOptions ReadScanOptions(const CommandLine& commandLine) {
  ScanOptions options;
  options.deleteRun = commandLine.HasSwitch(kDeleteSwitch);
  const std::string first = commandLine.Parameter(1);
  // A blank or option-like parameter 1 leaves the default name.
  options.exportFile = IsBlank(first) || IsScanOption(first) ? std::string(kDefaultExportFile) : first;
  // The booked options are read first because /GELEVERD is refused beside any of them, a refused
  // booked run included.
  options.booked = ReadBookedOptions(commandLine, options.deleteRun);
  options.delivery = ReadDeliveryOptions(commandLine, options.deleteRun, options.booked.run != BookedRun::None);
  return options;
}
