// Program entry: placeholder until the window and frame loop land.
int main() { return 0; }
