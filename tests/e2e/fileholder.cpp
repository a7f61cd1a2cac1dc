// A stand-in for another program that holds a file open: opens the file named
// by argument 1 for reading, writes argument 2 (a flag file) once it holds it,
// and lets go and ends when the flag file named by argument 3 appears. It
// shares only reading, so no other program may write the file; with a fourth
// argument "share-write" it shares writing too, as a program that reads an
// export while letting others write it.
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
  const bool shareWrite = argc == 5 && std::strcmp(argv[4], "share-write") == 0;
  if (argc != 4 && !shareWrite) return 2;
  const DWORD share = shareWrite ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
  HANDLE held = CreateFileA(argv[1], GENERIC_READ, share, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  HANDLE flag = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (flag != INVALID_HANDLE_VALUE) CloseHandle(flag);
  // Bounded, so a test that dies cannot leave the file held for long.
  for (int waited = 0; waited < 120000 && GetFileAttributesA(argv[3]) == INVALID_FILE_ATTRIBUTES; waited += 20)
    Sleep(20);
  CloseHandle(held);
  return 0;
}
