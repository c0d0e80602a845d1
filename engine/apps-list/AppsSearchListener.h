#pragma once

namespace purgo {

class AppsSearchListener
{
public:
    virtual ~AppsSearchListener() = default;
    virtual void onFoundAppsAndDependencies() = 0;
};

} // namespace purgo
