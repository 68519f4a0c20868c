#include "app/app.h"

int main(int argc, char** argv) { return tav::RunApp(argc, argv); }
