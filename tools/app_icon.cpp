// The program's icon as a PNG file of one size, for the desktop's menus (the build makes the sizes
// that `make install` puts in the icon theme).
//
//   app_icon SIZE FILE.png
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "art/AppIcon.h"
#include "art/Pictures.h"
#include "platform/sdl/IconImage.h"

int main(int argc, char** argv) {
  int size = 0;
  if (argc != 3 || std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), size).ec != std::errc() || size < 8 ||
      size > 1024) {
    std::fprintf(stderr, "usage: app_icon SIZE FILE.png   (SIZE from 8 to 1024 pixels)\n");
    return 2;
  }
  ringsip::RegisterGamePictures();
  eng::DrawList list;
  ringsip::DrawAppIcon(list, static_cast<float>(size));
  list.Sort();
  std::string error;
  if (!ringsip::sdl::SavePng(argv[2], ringsip::sdl::DrawTransparent(list, size, size), size, size, &error)) {
    std::fprintf(stderr, "app_icon: cannot save %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  return 0;
}
