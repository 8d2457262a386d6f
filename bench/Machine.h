#pragma once
// What the report says about the machine the figures come from.

#include <string>
#include <vector>

struct MachineLine {
    std::string strWhat;
    std::string strValue;
};

// CPU model and cores, memory, kernel, the file systems behind the two data folders, the tools
// compared against, and the build.
std::vector<MachineLine> DescribeMachine(const std::string& strTmpfsDir, const std::string& strDiskDir);

// The first line that a command prints, or empty.
std::string FirstLineOf(const std::string& strCommand);
// The load averages now, "1.23 0.98 0.50".
std::string LoadAverage();
