#include "uci/tablebase_loader.h"

#include <vector>

#include "core/output.h"
#include "tablebase/tablebase.h"

void TablebaseLoader::load(const std::string& pathList) {
    for (const std::string& line : tablebase::load(pathList)) writeLine(line);
}

void TablebaseLoader::release() {
    tablebase::release();
}

void TablebaseLoader::defer(const std::string& pathList) {
    deferredPath = pathList;
    pathDeferred = true;
}

bool TablebaseLoader::takeDeferred(std::string& pathList) {
    if (!pathDeferred) return false;
    pathList = deferredPath;
    pathDeferred = false;
    return true;
}
