#pragma once

// The text of --help, also shown on stderr after a usage error.
const char* ConverterUsage();
