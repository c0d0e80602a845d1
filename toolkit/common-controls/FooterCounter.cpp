#include "toolkit/common-controls/FooterCounter.h"

#include "toolkit/cocoa/View.h"
#include "toolkit/common-controls/TextField.h"

namespace purgo {

namespace {

LayoutConstraintPtr equalConstraint(QWidget *item, LayoutAttribute attribute, QWidget *other,
                                    LayoutAttribute otherAttribute, double constant)
{
    return LayoutConstraint::make(item, attribute, LayoutRelation::equal, other, otherAttribute, 1.0, constant);
}

} // namespace

TQFilesSizeViewController::TQFilesSizeViewController(QObject *parent)
    : ViewController(QStringLiteral("TQFilesSizeViewController"), parent)
{
}

void TQFilesSizeViewController::loadView()
{
    auto *root = new View;
    root->resize(120, 30);
    sizeField = new TQTextField(root);
    sizeMetrixField = new TQTextField(root);
    stateField = new TQTextField(root);
    for (QWidget *field : {static_cast<QWidget *>(sizeField), static_cast<QWidget *>(sizeMetrixField),
                           static_cast<QWidget *>(stateField)})
        setTranslatesAutoresizingMaskIntoConstraints(field, false);

    leftConstraints = equalConstraint(sizeField, LayoutAttribute::left, root, LayoutAttribute::left, 0.0);
    valueCenterYPositionConstraint = equalConstraint(sizeField, LayoutAttribute::centerY, root,
                                                     LayoutAttribute::centerY, 0.0);
    metrixLeadingConstraint = equalConstraint(sizeMetrixField, LayoutAttribute::left, sizeField,
                                              LayoutAttribute::right, 4.0);
    metrixCenterYPositionConstraint = equalConstraint(sizeMetrixField, LayoutAttribute::centerY, root,
                                                      LayoutAttribute::centerY, 0.0);
    stateLeadingConstraint = equalConstraint(stateField, LayoutAttribute::left, sizeMetrixField,
                                             LayoutAttribute::right, 4.0);
    stateCenterYPositionConstraint = equalConstraint(stateField, LayoutAttribute::centerY, root,
                                                     LayoutAttribute::centerY, 0.0);
    // The state label ends inside the counter; the engine only bounds sizes, so it is a record.
    rightConstraint = LayoutConstraint::make(stateField, LayoutAttribute::right, LayoutRelation::lessThanOrEqual,
                                             root, LayoutAttribute::right, 1.0, 0.0);
    minWidthConstraint = LayoutConstraint::make(root, LayoutAttribute::width, LayoutRelation::greaterThanOrEqual,
                                                nullptr, LayoutAttribute::notAnAttribute, 1.0, 0.0);
    LayoutConstraint::activate({leftConstraints, valueCenterYPositionConstraint, metrixLeadingConstraint,
                                metrixCenterYPositionConstraint, stateLeadingConstraint,
                                stateCenterYPositionConstraint, rightConstraint, minWidthConstraint});
    setView(root);
}

void TQFilesSizeViewController::relayout()
{
    if (QWidget *root = view())
        LayoutConstraint::layoutViews(root);
}

TQFilesSizePresenterImpl::TQFilesSizePresenterImpl() : m_vc(std::make_unique<TQFilesSizeViewController>())
{
    (void)m_vc->view();
}

TQFilesSizePresenterImpl::~TQFilesSizePresenterImpl() = default;

AttributedString TQFilesSizePresenterImpl::valueAttributedString() const
{
    return m_vc->sizeField ? m_vc->sizeField->attributedStringValue() : AttributedString();
}

void TQFilesSizePresenterImpl::setValueAttributedString(const AttributedString &text)
{
    if (m_vc->sizeField)
        m_vc->sizeField->setAttributedStringValue(text);
    m_vc->relayout();
}

AttributedString TQFilesSizePresenterImpl::metrixAttributedString() const
{
    return m_vc->sizeMetrixField ? m_vc->sizeMetrixField->attributedStringValue() : AttributedString();
}

void TQFilesSizePresenterImpl::setMetrixAttributedString(const AttributedString &text)
{
    if (m_vc->sizeMetrixField)
        m_vc->sizeMetrixField->setAttributedStringValue(text);
    m_vc->relayout();
}

AttributedString TQFilesSizePresenterImpl::stateAttributedString() const
{
    return m_vc->stateField ? m_vc->stateField->attributedStringValue() : AttributedString();
}

void TQFilesSizePresenterImpl::setStateAttributedString(const AttributedString &text)
{
    if (m_vc->stateField)
        m_vc->stateField->setAttributedStringValue(text);
    m_vc->relayout();
}

} // namespace purgo
