# Builds the Windows installer: configure and build in Release, install into build-package\stage,
# add Qt's libraries and plugins with windeployqt, and make an NSIS installer with CPack.
#
# Run in a shell where Qt 6 (its bin\ on PATH, or -QtDir), CMake, Ninja, NSIS 3 (makensis on
# PATH) and the compiler (MSVC from a "Developer PowerShell", or mingw-w64) are at hand, with
# QCoro built against that Qt and found through CMAKE_PREFIX_PATH:
#   powershell -ExecutionPolicy Bypass -File scripts\package-windows.ps1 -QtDir C:\Qt\6.5.3\msvc2019_64
param(
    [string]$QtDir = "",
    [string]$BuildDir = "build-package",
    [string]$Generator = "Ninja"
)
$ErrorActionPreference = "Stop"
$root = Split-Path -Parent $PSScriptRoot
$build = Join-Path $root $BuildDir
$stage = Join-Path $build "stage"

$prefixPath = @()
if ($QtDir) {
    $prefixPath += $QtDir
    $env:PATH = (Join-Path $QtDir "bin") + ";" + $env:PATH
}
if ($env:CMAKE_PREFIX_PATH) { $prefixPath += $env:CMAKE_PREFIX_PATH }

function Run([string]$what, [scriptblock]$command) {
    Write-Host "== $what"
    & $command
    if ($LASTEXITCODE -ne 0) { throw "$what failed (exit code $LASTEXITCODE)" }
}

Run "configure" { cmake -S $root -B $build -G $Generator -DCMAKE_BUILD_TYPE=Release -DQOV_BUILD_TESTS=OFF `
    "-DCMAKE_PREFIX_PATH=$($prefixPath -join ';')" "-DCMAKE_INSTALL_PREFIX=$stage" }
Run "build" { cmake --build $build --config Release }
if (Test-Path $stage) { Remove-Item -Recurse -Force $stage }
Run "install" { cmake --install $build --config Release }

# Qt's libraries beside the program; the application's libraries in data\ need the same ones,
# so windeployqt is shown them too (it adds Multimedia and its plugins for the video library).
Run "windeployqt" { windeployqt --release --no-compiler-runtime --dir $stage `
    (Join-Path $stage "qov_client.exe") (Join-Path $stage "data\app.dll") (Join-Path $stage "data\video.dll") }
# windeployqt also puts Qt's own translations into translations\ beside the program, where it
# finds qtbase_zh_CN.qm for the standard dialogs; the install put our nuvra_en.qm there already
# (the self-test fails without it).

Run "self-test" { & (Join-Path $stage "qov_client.exe") --self-test }
Push-Location $build
try {
    # CPack packs the install tree again: the stage with Qt's files is handed to it as it is.
    Run "installer" { cpack -G NSIS -C Release -D "CPACK_INSTALLED_DIRECTORIES=$stage;." -D CPACK_INSTALL_CMAKE_PROJECTS= }
} finally {
    Pop-Location
}
Get-ChildItem (Join-Path $build "Nuvra-*.exe") | ForEach-Object { Write-Host "installer: $($_.FullName)" }
