#pragma once
namespace corvanta::assets {
}  // namespace corvanta::assets
