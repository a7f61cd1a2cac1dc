// scan's DriverLoader on Windows: loads the configured model's driver
// library at run time, from the program's own folder and then the system
// folder only (never the working folder or PATH, where a stray library of
// the same name could lie), and looks up each of its functions by the
// exported name of scannermodels.h. On 32-bit Windows the functions are
// stdcall (CSP_CALL) and exported without decoration.
//
// The search flags need Windows 7 with KB2533623 or a later Windows; where
// they are missing, LoadLibraryExW refuses them (error 87) and the run
// reports that like any other load error.
#include <windows.h>

#include <string>

#include "csp_api.h"
#include "scannerdriver.h"

namespace {

using InitFunction = int32_t(CSP_CALL*)(int32_t);
using PlainFunction = int32_t(CSP_CALL*)(void);
using GetFunction = int32_t(CSP_CALL*)(char*, int32_t, int32_t);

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

// Looks up `name` in `library` into `function`; when it is not exported,
// says so in `load`.
template <typename Function>
bool Find(HMODULE library, const char* name, Function& function, LibraryLoad& load) {
  const FARPROC found = GetProcAddress(library, name);
  if (!found) {
    load.problem = LoadProblem::FunctionMissing;
    load.function = name;
    load.osCode = static_cast<int>(GetLastError());
    return false;
  }
  function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
  return true;
}

class LoadedCsp2 final : public Csp2Driver {
 public:
  // Looks up every function; true when all are there.
  bool Bind(HMODULE library, LibraryLoad& load) {
    const DriverLibraryInfo& names = LibraryInfo(DriverLibrary::Csp2);
    return Find(library, names.init, init_, load) && Find(library, names.read, read_, load) &&
           Find(library, names.get, get_, load) && Find(library, names.clear, clear_, load) &&
           Find(library, names.restore, restore_, load);
  }
  std::int32_t csp2Init(std::int32_t portIndex) override { return init_(portIndex); }
  std::int32_t csp2ReadData() override { return read_(); }
  std::int32_t csp2GetPacket(char* buffer, std::int32_t index, std::int32_t maxLength) override {
    return get_(buffer, index, maxLength);
  }
  std::int32_t csp2ClearData() override { return clear_(); }
  std::int32_t csp2Restore() override { return restore_(); }

 private:
  InitFunction init_ = nullptr;
  PlainFunction read_ = nullptr;
  GetFunction get_ = nullptr;
  PlainFunction clear_ = nullptr;
  PlainFunction restore_ = nullptr;
};

class LoadedCsp32 final : public Csp32Driver {
 public:
  bool Bind(HMODULE library, LibraryLoad& load) {
    const DriverLibraryInfo& names = LibraryInfo(DriverLibrary::Csp32);
    return Find(library, names.init, init_, load) && Find(library, names.read, read_, load) &&
           Find(library, names.get, get_, load) && Find(library, names.clear, clear_, load) &&
           Find(library, names.restore, restore_, load) && Find(library, names.powerDown, powerDown_, load);
  }
  std::int32_t cspInit(std::int32_t portIndex) override { return init_(portIndex); }
  std::int32_t cspReadData() override { return read_(); }
  std::int32_t cspGetBarcode(char* buffer, std::int32_t index, std::int32_t maxLength) override {
    return get_(buffer, index, maxLength);
  }
  std::int32_t cspClearBarCodes() override { return clear_(); }
  std::int32_t cspRestore() override { return restore_(); }
  std::int32_t cspPowerDown() override { return powerDown_(); }

 private:
  InitFunction init_ = nullptr;
  PlainFunction read_ = nullptr;
  GetFunction get_ = nullptr;
  PlainFunction clear_ = nullptr;
  PlainFunction restore_ = nullptr;
  PlainFunction powerDown_ = nullptr;
};

// Loads each library at most once and keeps it loaded until the program
// ends; a library that lacks a function is let go again.
class WindowsDriverLoader final : public DriverLoader {
 public:
  Csp2Driver* LoadCsp2(LibraryLoad& load) override { return Load(DriverLibrary::Csp2, csp2_, csp2Bound_, load); }
  Csp32Driver* LoadCsp32(LibraryLoad& load) override {
    return Load(DriverLibrary::Csp32, csp32_, csp32Bound_, load);
  }

 private:
  template <typename Driver>
  Driver* Load(DriverLibrary which, Driver& driver, bool& bound, LibraryLoad& load) {
    if (bound) return &driver;
    HMODULE library = LoadBesideProgram(LibraryInfo(which).fileName, load);
    if (!library) return nullptr;
    if (!driver.Bind(library, load)) {
      FreeLibrary(library);
      return nullptr;
    }
    bound = true;
    return &driver;
  }

  LoadedCsp2 csp2_;
  LoadedCsp32 csp32_;
  bool csp2Bound_ = false;
  bool csp32Bound_ = false;
};

}  // namespace

DriverLoader& SystemDriverLoader() {
  static WindowsDriverLoader loader;
  return loader;
}
