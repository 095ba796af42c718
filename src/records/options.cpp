// The command line's options record.
#include "records/options.h"

CommandOptions options;

void resetOptions() {
    options = CommandOptions{};
}
