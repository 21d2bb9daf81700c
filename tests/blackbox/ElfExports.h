// Lists the names a shared library exports (defined global and weak dynamic symbols).
#pragma once

#include <string>
#include <vector>

std::vector<std::string> SimbolosExportados(const std::string& path);
