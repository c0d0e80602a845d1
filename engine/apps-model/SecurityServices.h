#pragma once

namespace purgo {

/// Connects the security facts to the bundles' signatures, for the start-up:
/// - the shared `AppSecurityInfoManager` gets a `CompanyNameManager` that reads the signing
///   certificates of `platform::CodeSigning` (install before the entry's first use);
/// - the file layer's sandbox test (`FileLayerServices::isSandboxedBundle`) answers from the
///   signed entitlements.
void installApplicationSecurityServices();

} // namespace purgo
