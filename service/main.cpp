#include "pemo_service.h"

int main() { return 0; }
