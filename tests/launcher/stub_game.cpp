// Stands in for a game program: records how it was started and ends at once.
// One file per process, moved into place whole, so a reader never sees half of it.
// With a file "fails.txt" beside it, it writes that file to standard error and
// ends with 1, as a game that cannot start does.
#include <windows.h>

#include <string>

#include "utf8_text.h"

using launcher_test::ToUtf8;

int wmain(int argc, wchar_t** argv) {
    wchar_t module[32768];
    const DWORD length = GetModuleFileNameW(nullptr, module, 32768);
    std::wstring folder(module, length);
    folder.resize(folder.find_last_of(L'\\'));
    const std::wstring launches = folder + L"\\launches";
    CreateDirectoryW(launches.c_str(), nullptr);

    wchar_t current[32768];
    const DWORD currentLength = GetCurrentDirectoryW(32768, current);
    std::string record = ToUtf8(std::wstring(current, currentLength)) + "\n" + ToUtf8(GetCommandLineW()) + "\n";
    for (int i = 0; i < argc; ++i) record += ToUtf8(argv[i]) + "\n";

    const std::wstring id = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
    const std::wstring partial = launches + L"\\" + id + L".part";
    const std::wstring done = launches + L"\\" + id + L".txt";
    HANDLE file =
        CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    DWORD written = 0;
    const bool ok = WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) &&
                    written == record.size();
    CloseHandle(file);
    if (!ok || !MoveFileW(partial.c_str(), done.c_str())) return 2;

    HANDLE fails = CreateFileW((folder + L"\\fails.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (fails == INVALID_HANDLE_VALUE) return 0;
    char said[4096];
    DWORD got = 0;
    ReadFile(fails, said, sizeof said, &got, nullptr);
    CloseHandle(fails);
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), said, got, &written, nullptr);
    return 1;
}
