// CVNFILE.DLL: names, files, temporary names, the find walk and the byte and
// word I/O (see platform/cvnfile.h).
#include "platform/cvnfile.h"

#include <string>

#include "platform/cvnfile_paths.h"
#include "platform/cvntools.h"

namespace {

// Maps the exported functions' size convention, where 0 stands for MAX_PATH, to a byte count.
size_t SizeOr(UINT size)
{
    return size == 0 ? MAX_PATH : size;
}

// Empties the output, if there is one, and returns false, so a caller that ignores the result
// finds no stale text.
bool Refuse(char* out)
{
    if (out != nullptr)
        out[0] = '\0';
    return false;
}

// Fills the find record from one entry; false when its path does not fit.
bool FillFound(CvnFileFind* find, const WIN32_FIND_DATAA& data)
{
    // The search reports bare names, so the folder saved by FILEFINDFIRST is put in front to give
    // a path the caller can open.
    std::string path = std::string(find->folder) + data.cFileName;
    if (!cvnfile::CopyOut(data.cFileName, find->name, sizeof find->name) ||
        !cvnfile::CopyOut(path, find->path, sizeof find->path))
        return false;
    find->size = data.nFileSizeHigh != 0 ? 0xFFFFFFFFu : data.nFileSizeLow;
    find->attributes = data.dwFileAttributes;
    return true;
}

// Plain files only, and none whose name the walk could not hand on.
bool Wanted(const WIN32_FIND_DATAA& data)
{
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    return !cvnfile::IsDeviceName(data.cFileName);
}

// Starts with the entry already in data and moves on until one is wanted and fits. An entry whose
// path is too long is skipped and does not end the walk. When the entries run out the search is
// closed here and the handle marked invalid, so a later FILEFINDNEXT or FILEFINDCLOSE does
// nothing.
bool NextWanted(CvnFileFind* find, WIN32_FIND_DATAA& data)
{
    do {
        if (Wanted(data) && FillFound(find, data))
            return true;
    } while (FindNextFileA(find->handle, &data));
    FindClose(find->handle);
    find->handle = INVALID_HANDLE_VALUE;
    return false;
}

}  // namespace

extern "C" {

BOOL WINAPI CvnFileNameIsSafe(const char* name)
{
    return name != nullptr && cvnfile::IsSafeName(name);
}

BOOL WINAPI FILENAMEPATH(const char* name, char* out)
{
    if (name == nullptr)
        return Refuse(out);
    return cvnfile::CopyOut(cvnfile::FolderOf(name), out, MAX_PATH);
}

BOOL WINAPI FILENAMEPATHBASE(const char* name, char* out)
{
    if (name == nullptr)
        return Refuse(out);
    return cvnfile::CopyOut(cvnfile::WithoutExtension(name), out, MAX_PATH);
}

BOOL WINAPI FILENAMEBASE(const char* name, char* out)
{
    if (name == nullptr)
        return Refuse(out);
    return cvnfile::CopyOut(cvnfile::BaseOf(name), out, MAX_PATH);
}

BOOL WINAPI FILENAMEWITHEXT(char* name, const char* ext, UINT size)
{
    if (name == nullptr || ext == nullptr)
        return FALSE;
    std::string result = cvnfile::WithDefaultExtension(name, ext);
    // Checked before CopyOut, which would empty the buffer on overflow and so lose the caller's
    // name. The size includes the NUL: "x.SEL" needs 6 bytes.
    if (result.size() >= SizeOr(size))
        return FALSE;   // the name stays as it was
    return cvnfile::CopyOut(result, name, SizeOr(size));
}

BOOL WINAPI FILENAMEEXT(char* name, const char* ext, UINT size)
{
    return FILENAMEWITHEXT(name, ext, size);
}

BOOL WINAPI FIXPATH(char* folder, UINT size)
{
    if (folder == nullptr)
        return FALSE;
    // FixFolder returns a separate string, so writing the result back over its own source is no
    // problem.
    std::string result = cvnfile::FixFolder(folder);
    if (result.size() >= SizeOr(size))
        return FALSE;   // the folder stays as it was
    return cvnfile::CopyOut(result, folder, SizeOr(size));
}

BOOL WINAPI FILEEXISTS(const char* name)
{
    if (!CvnFileNameIsSafe(name))
        return FALSE;
    DWORD attributes = GetFileAttributesA(name);
    // A folder has valid attributes too, so it has to be ruled out separately.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL WINAPI FILEDELETE(const char* name)
{
    if (!CvnFileNameIsSafe(name))
        return FALSE;
    return DeleteFileA(name);
}

int WINAPI FILEDELETEMATCH(const char* folder, const char* pattern)
{
    if (folder == nullptr || pattern == nullptr || pattern[0] == '\0')
        return 0;
    std::string fixed = cvnfile::FixFolder(folder);
    std::string_view p(pattern);
    // A separator or drive in the pattern would move the search out of the folder that is checked
    // below.
    if (p.find_first_of("\\/:") != std::string_view::npos)
        return 0;   // the pattern names files of this folder only
    // IsSafeName wants a last part, which a folder ending in '\' lacks, so a dummy "x" completes
    // it: "c:\data\" is checked as "c:\data\x". An empty folder means the current one and skips
    // the check.
    if (!fixed.empty() && !cvnfile::IsSafeName(fixed + "x"))
        return 0;
    std::string search = fixed + pattern;
    if (search.size() >= MAX_PATH)
        return 0;
    int count = 0;
    CvnFileFind find{};
    // The walk closes its own search when it runs out. A file that cannot be deleted, such as a
    // read-only one, is passed over and not counted.
    for (BOOL more = FILEFINDFIRST(search.c_str(), &find); more; more = FILEFINDNEXT(&find))
        if (DeleteFileA(find.path))
            ++count;
    return count;
}

BOOL WINAPI FILECOPY(const char* from, const char* to)
{
    if (!CvnFileNameIsSafe(from) || !CvnFileNameIsSafe(to))
        return FALSE;
    // FALSE lets the copy replace an existing target.
    return CopyFileA(from, to, FALSE);
}

BOOL WINAPI FILEINFO(const char* name, DWORD* day, WORD* minutes, DWORD* size)
{
    if (!CvnFileNameIsSafe(name))
        return FALSE;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(name, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return FALSE;
    FILETIME local;
    SYSTEMTIME st;
    if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &st))
        return FALSE;
    if (day != nullptr)
        *day = static_cast<DWORD>(DATETOJULIAN(st.wDay, st.wMonth, st.wYear));
    // 13:05 gives 13 * 60 + 5 = 785; the largest value is 1439, which fits a WORD.
    if (minutes != nullptr)
        *minutes = static_cast<WORD>(st.wHour * 60 + st.wMinute);
    if (size != nullptr)
        *size = data.nFileSizeHigh != 0 ? 0xFFFFFFFFu : data.nFileSizeLow;
    return TRUE;
}

BOOL WINAPI FILEFINDFIRST(const char* pattern, CvnFileFind* find)
{
    if (find == nullptr)
        return FALSE;
    // Set before the first early return, so that a failed call leaves a record that FILEFINDNEXT
    // and FILEFINDCLOSE accept.
    find->handle = INVALID_HANDLE_VALUE;
    find->name[0] = find->path[0] = find->folder[0] = '\0';
    if (pattern == nullptr || std::string_view(pattern).size() >= MAX_PATH)
        return FALSE;
    // The folder part is checked with a dummy name behind it, which also refuses wildcards there;
    // they may stand in the last part only.
    std::string_view folder = cvnfile::FolderOf(pattern);
    if (!folder.empty() && !cvnfile::IsSafeName(std::string(folder) + "x"))
        return FALSE;
    if (!cvnfile::CopyOut(folder, find->folder, sizeof find->folder))
        return FALSE;
    WIN32_FIND_DATAA data;
    find->handle = FindFirstFileA(pattern, &data);
    if (find->handle == INVALID_HANDLE_VALUE)
        return FALSE;
    // The first entry may be a folder or otherwise unwanted, so it passes through the same filter
    // as the later ones.
    return NextWanted(find, data);
}

BOOL WINAPI FILEFINDNEXT(CvnFileFind* find)
{
    if (find == nullptr || find->handle == INVALID_HANDLE_VALUE)
        return FALSE;
    WIN32_FIND_DATAA data;
    if (!FindNextFileA(find->handle, &data)) {
        FILEFINDCLOSE(find);
        return FALSE;
    }
    return NextWanted(find, data);
}

void WINAPI FILEFINDCLOSE(CvnFileFind* find)
{
    if (find != nullptr && find->handle != INVALID_HANDLE_VALUE) {
        FindClose(find->handle);
        find->handle = INVALID_HANDLE_VALUE;
    }
}

BOOL WINAPI CVNTEMPFILENAME(char* out)
{
    if (out == nullptr)
        return FALSE;
    char folder[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, folder);
    // GetTempFileNameA needs 14 characters of room behind the folder for the name it makes.
    if (n == 0 || n >= MAX_PATH - 14)
        return Refuse(out);
    char name[MAX_PATH];
    // The 0 makes Windows pick a unique number and create the file, so the name is already taken
    // when it is returned.
    if (GetTempFileNameA(folder, "cvn", 0, name) == 0)
        return Refuse(out);
    return cvnfile::CopyOut(name, out, MAX_PATH);
}

int WINAPI _LGETC(HFILE file)
{
    unsigned char c;
    // The byte is unsigned, so 0xFF comes back as 255 and cannot be mistaken for the -1 of the
    // end.
    return _lread(file, &c, 1) == 1 ? c : -1;
}

int WINAPI _LGETW(HFILE file)
{
    unsigned char b[2];
    UINT got = _lread(file, b, 2);
    if (got != 2) {
        if (got == 1)
            _llseek(file, -1, FILE_CURRENT);   // leave the odd byte unread
        return -1;
    }
    // Low byte first: 0x34, 0x12 gives 0x1234. The word 0xFFFF gives 65535, which stays distinct
    // from -1.
    return b[0] | (b[1] << 8);
}

BOOL WINAPI _LPUTC(HFILE file, int c)
{
    // Just the low 8 bits of c are written.
    unsigned char b = static_cast<unsigned char>(c);
    return _lwrite(file, reinterpret_cast<LPCCH>(&b), 1) == 1;
}

BOOL WINAPI _LPUTW(HFILE file, WORD w)
{
    unsigned char b[2] = {static_cast<unsigned char>(w & 0xFF), static_cast<unsigned char>(w >> 8)};
    return _lwrite(file, reinterpret_cast<LPCCH>(b), 2) == 2;
}

BOOL WINAPI _LPUTS(HFILE file, const char* text)
{
    if (text == nullptr)
        return FALSE;
    UINT n = static_cast<UINT>(lstrlenA(text));
    // _lwrite with a count of 0 sets the end of the file at the current position, so an empty text
    // must not reach it.
    if (n == 0)
        return TRUE;
    return _lwrite(file, text, n) == n;
}

}  // extern "C"
