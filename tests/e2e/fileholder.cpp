// A stand-in for another program that holds a file open: opens the file named
// by argument 1 for reading with only reading shared, so no other program may
// write it, writes argument 2 (a flag file) once it holds it, and lets go and
// ends when the flag file named by argument 3 appears.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  HANDLE held = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  HANDLE flag = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (flag != INVALID_HANDLE_VALUE) CloseHandle(flag);
  // Bounded, so a test that dies cannot leave the file held for long.
  for (int waited = 0; waited < 120000 && GetFileAttributesA(argv[3]) == INVALID_FILE_ATTRIBUTES; waited += 20)
    Sleep(20);
  CloseHandle(held);
  return 0;
}
