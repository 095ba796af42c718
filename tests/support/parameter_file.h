// The parameter file as saveSettings writes it when there is none.
#pragma once

#include <string>

// The 45 default values with FLAGS as the flag word (362: the defaults with English) and
// "Kein Objekt" for the scene, each line ended by CR LF.
inline std::string defaultParameterFile(int flags = 362) {
    std::string text =
        std::to_string(flags) + "\r\n100\r\n0\r\n0\r\n0\r\n0\r\n0\r\n350\r\n-1\r\n10\r\n\r\n";
    for (int v : {128, 0, 128, 255, 255, 0,   0,   0,   0, 64, 32, 0,   0, 0,   64, 64, 32,
                  0,   0, 64,  0,   0,   192, 192, 192, 0, 0,  0,  192, 0, 192, 0,  0})
        text += std::to_string(v) + "\r\n";
    return text + "Kein Objekt\r\n";
}
