// A program that needs the C++ runtime: it throws and catches an exception.
int main(int argc, char **) {
  try {
    if (argc > 1)
      throw argc;
  } catch (int count) {
    return count;
  }
  return 0;
}
