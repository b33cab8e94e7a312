// Carries the program's version resource for the platform tests; does nothing when run.
int main() {
    return 0;
}
