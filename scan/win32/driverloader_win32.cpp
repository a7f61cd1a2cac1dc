// scan's DriverLoader on Windows: loads the configured model's driver
// library at run time, from the program's own folder and then the system
// folder only (never the working folder or PATH, where a stray library of
// the same name could lie), and looks up each of its functions by the
// exported name of its row of the model table (scannermodels.h). On 32-bit
// Windows the functions are stdcall (CSP_CALL) and exported without
// decoration.
//
// The search flags need Windows 7 with KB2533623 or a later Windows; where
// they are missing, LoadLibraryExW refuses them (error 87) and the run
// reports that like any other load error.
#include <windows.h>

#include <map>
#include <string>

#include "bounddriver.h"
#include "scannerdriver.h"

namespace {

#if defined(_WIN64)
constexpr WORD kOwnMachine = IMAGE_FILE_MACHINE_AMD64;
constexpr int kProgramBits = 64;
#else
constexpr WORD kOwnMachine = IMAGE_FILE_MACHINE_I386;
constexpr int kProgramBits = 32;
#endif

std::string Ansi(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, "?", nullptr);
  if (n <= 1) return {};
  std::string text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, text.data(), n, "?", nullptr);
  text.resize(static_cast<std::size_t>(n - 1));
  return text;
}

// The folder of scan.exe, without a backslash at its end (a drive's root
// keeps its own: "C:\").
std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return L".";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // cut off: a longer buffer
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  return path.substr(0, slash == 2 && path[1] == L':' ? 3 : slash);
}

// The OS's text for `code`, without the line break it ends with.
std::string OsText(DWORD code) {
  char* buffer = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = n && buffer ? std::string(buffer, n) : std::string();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The machine a PE file `path` is made for; 0 when it cannot be read or is
// no PE file.
WORD MachineOf(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  unsigned char header[1024] = {};
  DWORD got = 0;
  const BOOL read = ReadFile(file, header, sizeof header, &got, nullptr);
  CloseHandle(file);
  if (!read || got < 0x40 || header[0] != 'M' || header[1] != 'Z') return 0;
  const DWORD pe = header[0x3C] | header[0x3D] << 8 | header[0x3E] << 16 | static_cast<DWORD>(header[0x3F]) << 24;
  if (pe > got - 6 || header[pe] != 'P' || header[pe + 1] != 'E' || header[pe + 2] || header[pe + 3]) return 0;
  return static_cast<WORD>(header[pe + 4] | header[pe + 5] << 8);
}

// Loads `fileName` from the program's folder, then the system folder.
// Fills `load` (the folder always; the problem when it fails). No box of
// the system's own is shown, whatever the library holds.
HMODULE LoadBesideProgram(const char* fileName, LibraryLoad& load) {
  const std::wstring folder = ProgramFolder();
  load.folder = Ansi(folder);
  load.programBits = kProgramBits;
  const std::wstring file(fileName, fileName + std::char_traits<char>::length(fileName));  // ASCII

  DWORD oldMode = 0;
  const BOOL modeSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
  HMODULE library =
      LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  const DWORD error = library ? 0 : GetLastError();
  if (modeSet) SetThreadErrorMode(oldMode, nullptr);
  if (library) return library;

  load.osCode = static_cast<int>(error);
  load.osText = OsText(error);
  const std::wstring besideProgram = folder + (folder.back() == L'\\' ? L"" : L"\\") + file;
  const WORD machine = MachineOf(besideProgram);
  if (machine == IMAGE_FILE_MACHINE_I386 || machine == IMAGE_FILE_MACHINE_AMD64) {
    load.problem = machine != kOwnMachine ? LoadProblem::OtherArchitecture : LoadProblem::OtherError;
  } else if ((error == ERROR_MOD_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) &&
             GetFileAttributesW(besideProgram.c_str()) == INVALID_FILE_ATTRIBUTES) {
    load.problem = LoadProblem::NotFound;
  } else {
    load.problem = LoadProblem::OtherError;
  }
  return nullptr;
}

// Binds `driver` to the functions of `library`, each looked up by the name
// its row gives; when one is not exported, says so in `load`.
bool BindExports(HMODULE module, const DriverLibraryInfo& library, BoundDriver& driver, LibraryLoad& load) {
  DWORD lookupError = 0;  // the OS's code of the lookup that failed
  const auto find = [&](const char* name) -> BoundDriver::AnyFunction {
    const FARPROC found = GetProcAddress(module, name);
    if (!found) lookupError = GetLastError();
    return reinterpret_cast<BoundDriver::AnyFunction>(found);
  };
  std::string missing;
  if (driver.Bind(library, find, missing)) return true;
  load.problem = LoadProblem::FunctionMissing;
  load.function = missing;
  load.osCode = static_cast<int>(lookupError);
  return false;
}

// Loads each library at most once and keeps it loaded until the program
// ends; a library that lacks a function is let go again.
class WindowsDriverLoader final : public DriverLoader {
 public:
  ScannerDriver* Load(const DriverLibraryInfo& library, LibraryLoad& load) override {
    const auto kept = bound_.find(&library);
    if (kept != bound_.end()) return &kept->second;
    HMODULE module = LoadBesideProgram(library.fileName, load);
    if (!module) return nullptr;
    BoundDriver driver;
    if (!BindExports(module, library, driver, load)) {
      FreeLibrary(module);
      return nullptr;
    }
    return &bound_.emplace(&library, driver).first->second;
  }

 private:
  std::map<const DriverLibraryInfo*, BoundDriver> bound_;  // the libraries loaded, by their row
};

}  // namespace

DriverLoader& SystemDriverLoader() {
  static WindowsDriverLoader loader;
  return loader;
}
