// Umbravault: the program entry. Takes no arguments; reads the data installed beside the executable
// or, in a build tree, assets/ below the working directory (app/files/data_path.h).
#include "app/application.h"

int main() {
    return runApplication();
}
