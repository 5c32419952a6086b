// Umbravault: the program entry. Takes no arguments; reads assets/ below the working directory.
#include "app/application.h"

int main() {
    return runApplication();
}
