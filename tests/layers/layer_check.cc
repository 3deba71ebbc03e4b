// Linked with the whole of one layer's library and the layers below it
// (tests/CMakeLists.txt): it links only when no file of the layer calls a
// layer above it.
int main() { return 0; }
