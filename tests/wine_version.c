/* wine_version.exe FILE: prints the version record of FILE as Windows reads
 * it: the fixed file and product versions, then Key=Value for each string,
 * then "icons=" and the pixel sizes of its first icon group, then the
 * embedded application manifest after a line "manifest:". */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

static const char* const kKeys[] = {"CompanyName",    "FileDescription",  "FileVersion",
                                    "InternalName",   "OriginalFilename", "ProductName",
                                    "ProductVersion", "E-mail",           "Web"};

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
  void* record = size ? malloc(size) : NULL;
  if (!record || !GetFileVersionInfoA(argv[1], 0, size, record)) return 1;
  VS_FIXEDFILEINFO* fixed = NULL;
  UINT length = 0;
  if (VerQueryValueA(record, "\\", (void**)&fixed, &length) && fixed) {
    printf("file=%u.%u.%u.%u\n", (unsigned)HIWORD(fixed->dwFileVersionMS),
           (unsigned)LOWORD(fixed->dwFileVersionMS), (unsigned)HIWORD(fixed->dwFileVersionLS),
           (unsigned)LOWORD(fixed->dwFileVersionLS));
    printf("product=%u.%u.%u.%u\n", (unsigned)HIWORD(fixed->dwProductVersionMS),
           (unsigned)LOWORD(fixed->dwProductVersionMS), (unsigned)HIWORD(fixed->dwProductVersionLS),
           (unsigned)LOWORD(fixed->dwProductVersionLS));
  }
  for (size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i) {
    char query[128];
    char* value = NULL;
    snprintf(query, sizeof query, "\\StringFileInfo\\040904B0\\%s", kKeys[i]);
    if (VerQueryValueA(record, query, (void**)&value, &length) && value) {
      printf("%s=%s\n", kKeys[i], value);
    }
  }
  free(record);
  HMODULE module = LoadLibraryExA(argv[1], NULL, LOAD_LIBRARY_AS_DATAFILE);
  HRSRC group = module ? FindResourceA(module, MAKEINTRESOURCEA(1), (LPCSTR)RT_GROUP_ICON) : NULL;
  HGLOBAL icons = group ? LoadResource(module, group) : NULL;
  if (icons) {
    /* A group header of three words, then 14 bytes an image, width first. */
    const unsigned char* bytes = (const unsigned char*)LockResource(icons);
    const unsigned count = bytes[4] | (unsigned)bytes[5] << 8;
    printf("icons=");
    for (unsigned i = 0; i < count; ++i) {
      const unsigned width = bytes[6 + 14 * i];
      printf("%s%u", i ? "," : "", width ? width : 256);
    }
    printf("\n");
  }
  HRSRC manifest = module ? FindResourceA(module, MAKEINTRESOURCEA(1), (LPCSTR)RT_MANIFEST) : NULL;
  HGLOBAL loaded = manifest ? LoadResource(module, manifest) : NULL;
  if (loaded) {
    printf("manifest:\n%.*s\n", (int)SizeofResource(module, manifest),
           (const char*)LockResource(loaded));
  }
  return 0;
}
