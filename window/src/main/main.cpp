/*
 * Starts the program with the embedded page files, through the default asset table that app_main
 * declares.
 */
#include "window/src/main/app_main.h"

int main(int argc, char** argv) {
  return window::app_main(argc, argv);
}
