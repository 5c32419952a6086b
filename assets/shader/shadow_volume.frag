#version 430 core
// Shadow-volume program, fragment stage: writes nothing. The volumes only count in the stencil
// buffer (the draw buffer is GL_NONE while they are drawn).

void main() {
}
