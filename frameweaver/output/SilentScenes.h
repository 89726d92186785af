#pragma once
// The message that ends an output whose movie lacks some of its scene sounds, shown in place
// of the plain "done": it names the scenes by their place in the scene list, from 1.

#include <string>
#include <vector>

// scenes: 0-based indices in ascending order. Runs of three or more scenes are written as
// "first～last": "シーン1～3、5は音声なしで出力されました。".
std::string SilentScenesMessage(const std::vector<int>& scenes);
