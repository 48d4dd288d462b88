#include "gui/app/application.h"

int main(int argc, char** argv) { return osprey::RunApplication({argv + 1, argv + argc}); }
